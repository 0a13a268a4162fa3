#pragma once
// The service's answers, one family per file; installAllRoutes registers them all.

namespace sample {

class SampleService;

void installAllRoutes(SampleService& service);

void installConfigRoutes(SampleService& service);
void installStaticRoutes(SampleService& service);

}  // namespace sample
