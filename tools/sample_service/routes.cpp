/*
 * Runs the installer of each route family on one service; where two routes match the same request,
 * the one registered earlier in this order answers it.
 */
#include "routes.h"

namespace sample {

void installAllRoutes(SampleService& service) {
  installConfigRoutes(service);
  installI18nRoutes(service);
  installBookRoutes(service);
  installChapterRoutes(service);
  installCommentRoutes(service);
  installMessageRoutes(service);
  installUserRoutes(service);
  installStoreRoutes(service);
  installShelfRoutes(service);
  installStaticRoutes(service);
  installWebRoutes(service);
  installCheckoutRoutes(service);
  installComicTestRoutes(service);
}

}  // namespace sample
