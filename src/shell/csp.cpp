/*
 * Builds a page's Content-Security-Policy text. The base policy is cut into directives, script-src
 * and style-src gain the page's nonces and hashes, and the list is joined again. Directives keep
 * their order and are not merged, so a repeated name is extended at its first occurrence.
 */
#include "shell/csp.hpp"

#include <algorithm>

namespace velmoria {

namespace {

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(" \t\n\r\f", at);
    if (start == std::string_view::npos) break;
    // With no blank after the word, find_first_of gives npos, and min turns that into the end of
    // the text.
    const std::size_t end = std::min(text.find_first_of(" \t\n\r\f", start), text.size());
    words.emplace_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

std::vector<Directive> parse_policy(std::string_view policy) {
  std::vector<Directive> directives;
  std::size_t at = 0;
  // The <= lets the final piece end at size(); at then becomes size() + 1 and the loop stops.
  // Empty pieces, as in "a;;b", yield no words and are dropped.
  while (at <= policy.size()) {
    const std::size_t end = std::min(policy.find(';', at), policy.size());
    auto words = split_words(policy.substr(at, end - at));
    if (!words.empty()) {
      Directive directive{words.front(), {}};
      directive.sources.assign(words.begin() + 1, words.end());
      directives.push_back(std::move(directive));
    }
    at = end + 1;
  }
  return directives;
}

void extend(std::vector<Directive>& directives, std::string_view name,
            const std::vector<std::uint64_t>& nonces, const std::vector<CspHash>& hashes,
            CspHashKind kind) {
  std::vector<std::string> added;
  added.reserve(nonces.size() + hashes.size());
  for (const std::uint64_t nonce : nonces) added.push_back("'nonce-" + std::to_string(nonce) + "'");
  for (const CspHash& hash : hashes) {
    if (hash.kind == kind) added.emplace_back(hash.source);
  }
  // With nothing to add, the directive is neither created nor changed.
  if (added.empty()) return;
  auto found = std::find_if(directives.begin(), directives.end(),
                            [&](const Directive& d) { return d.name == name; });
  if (found == directives.end()) {
    directives.push_back(Directive{std::string(name), {}});
    found = directives.end() - 1;
  }
  auto& sources = found->sources;
  // A new script-src or style-src replaces the default-src fallback, so without 'self' the page's
  // own files would be blocked.
  if (std::find(sources.begin(), sources.end(), "'self'") == sources.end()) {
    sources.emplace_back("'self'");
  }
  sources.insert(sources.end(), added.begin(), added.end());
}

}  // namespace

std::string build_content_security_policy(std::string_view policy, const CspSources& sources) {
  auto directives = parse_policy(policy);
  extend(directives, "script-src", sources.script_nonces, sources.hashes, CspHashKind::Script);
  extend(directives, "style-src", sources.style_nonces, sources.hashes, CspHashKind::Style);
  std::string text;
  for (const Directive& directive : directives) {
    if (!text.empty()) text += "; ";
    text += directive.name;
    for (const std::string& source : directive.sources) text += " " + source;
  }
  return text;
}

}  // namespace velmoria
