#include "routes.h"

namespace sample {

void installAllRoutes(SampleService& service) {
  installConfigRoutes(service);
  installStaticRoutes(service);
}

}  // namespace sample
