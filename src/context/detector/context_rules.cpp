#include "context/detector/context_rules.hpp"

#include <re2/re2.h>

#include <memory>
#include <vector>

namespace velmoria {
namespace {

struct CompiledRule {
  std::unique_ptr<RE2> regex;
  ContextType context;
};

std::vector<CompiledRule> compile_rules() {
  RE2::Options options;
  options.set_log_errors(false);
  std::vector<CompiledRule> rules;
  for (const ContextRule& rule : CONTEXT_RULES) {
    auto regex =
        std::make_unique<RE2>(re2::StringPiece(rule.pattern.data(), rule.pattern.size()), options);
    if (regex->ok()) rules.push_back({std::move(regex), rule.context});
  }
  return rules;
}

}  // namespace

std::optional<ContextType> match_context_rules(std::string_view window_title) {
  static const std::vector<CompiledRule> rules = compile_rules();
  const re2::StringPiece text(window_title.data(), window_title.size());
  for (const CompiledRule& rule : rules) {
    if (RE2::PartialMatch(text, *rule.regex)) return rule.context;
  }
  return std::nullopt;
}

}  // namespace velmoria
