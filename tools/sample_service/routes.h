/*
 * Declares the functions that register request handlers on a SampleService, for which a forward
 * declaration is enough because they take it by reference. The service's constructor calls
 * installAllRoutes, so the routes are in place before start() opens a port.
 */
#pragma once
// The service's answers, one family per file; installAllRoutes registers them all.

namespace sample {

class SampleService;

void installAllRoutes(SampleService& service);

void installConfigRoutes(SampleService& service);
void installI18nRoutes(SampleService& service);
void installBookRoutes(SampleService& service);
void installChapterRoutes(SampleService& service);
void installCommentRoutes(SampleService& service);
void installMessageRoutes(SampleService& service);
void installUserRoutes(SampleService& service);
void installStoreRoutes(SampleService& service);
void installShelfRoutes(SampleService& service);
void installStaticRoutes(SampleService& service);
void installWebRoutes(SampleService& service);
void installCheckoutRoutes(SampleService& service);
void installComicTestRoutes(SampleService& service);

}  // namespace sample
