/*
 * Builds the Content-Security-Policy text directive by directive, from fixed sources and the hosts
 * in policy_hosts.hpp. A directive named here replaces default-src for its kind of resource
 * instead of adding to it, so each one repeats 'self'; kinds not named, such as fonts, fall back
 * to default-src.
 */
#include "config/content_security_policy.hpp"

#include <initializer_list>
#include <string_view>

#include "config/policy_hosts.hpp"

namespace velmoria {
namespace {

void add_directive(std::string& policy, std::string_view name,
                   std::initializer_list<std::string_view> sources) {
  // The separator goes before every directive but the first, giving "default-src 'self';
  // script-src 'self' …" with none at the end.
  if (!policy.empty()) policy += "; ";
  policy += name;
  for (std::string_view source : sources) {
    policy += ' ';
    policy += source;
  }
}

}  // namespace

std::string content_security_policy() {
  std::string policy;
  add_directive(policy, "default-src", {"'self'"});
  add_directive(policy, "script-src",
                {"'self'", SCRIPT_CDN_SOURCE, SIGN_IN_DEV_ACCOUNTS_SOURCE, SIGN_IN_PROVIDER_SOURCE,
                 PRODUCT_SIGN_IN_SOURCE});
  add_directive(policy, "connect-src",
                {"'self'", "ipc:", "http://ipc.localhost", "http://localhost:*", "ws://localhost:*",
                 SIGN_IN_API_SOURCE, SIGN_IN_DEV_ACCOUNTS_SOURCE, SIGN_IN_PROVIDER_SOURCE,
                 PRODUCT_SIGN_IN_SOURCE});
  add_directive(policy, "style-src", {"'self'", "'unsafe-inline'"});
  add_directive(
      policy, "img-src",
      {"'self'", "data:", SIGN_IN_IMAGE_SOURCE, SIGN_IN_PROVIDER_SOURCE, PRODUCT_SIGN_IN_SOURCE});
  add_directive(
      policy, "frame-src",
      {"'self'", SIGN_IN_DEV_ACCOUNTS_SOURCE, SIGN_IN_PROVIDER_SOURCE, PRODUCT_SIGN_IN_SOURCE});
  add_directive(policy, "worker-src", {"'self'", "blob:"});
  return policy;
}

}  // namespace velmoria
