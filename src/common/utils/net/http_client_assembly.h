#pragma once
// The one HttpUtil's client, assembled here because its interceptors reach the
// services (the signed-in user, the domain failover) that sit above the client.

class HttpClientAssembly {
 public:
  // Makes HttpUtil build its client, on first use, with the current API root as its
  // base and the interceptors. Start-up runs it before anything sends a request.
  static void install();
};
