#include "context/detector/context_rules.hpp"

#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace velmoria {
namespace {

struct CompiledRule {
  std::unique_ptr<RE2> regex;
  ContextType context;
};

// The rules that compile, in table order, and the same patterns as one set that finds every
// matching rule in a single pass over the title.
struct CompiledRules {
  std::vector<CompiledRule> rules;
  std::unique_ptr<RE2::Set> set;
};

RE2::Options rule_options() {
  RE2::Options options;
  options.set_log_errors(false);
  return options;
}

CompiledRules compile_rules() {
  const RE2::Options options = rule_options();
  CompiledRules compiled;
  for (const ContextRule& rule : CONTEXT_RULES) {
    auto regex =
        std::make_unique<RE2>(re2::StringPiece(rule.pattern.data(), rule.pattern.size()), options);
    if (regex->ok()) compiled.rules.push_back({std::move(regex), rule.context});
  }
  auto set = std::make_unique<RE2::Set>(options, RE2::UNANCHORED);
  bool added = true;
  for (std::size_t i = 0; i < compiled.rules.size() && added; ++i) {
    added = set->Add(compiled.rules[i].regex->pattern(), nullptr) == static_cast<int>(i);
  }
  if (added && set->Compile()) compiled.set = std::move(set);
  return compiled;
}

}  // namespace

std::optional<ContextType> match_context_rules(std::string_view window_title) {
  static const CompiledRules compiled = compile_rules();
  const re2::StringPiece text(window_title.data(), window_title.size());
  if (compiled.set) {
    std::vector<int> matches;
    RE2::Set::ErrorInfo error{RE2::Set::kNoError};
    if (compiled.set->Match(text, &matches, &error)) {
      return compiled.rules[*std::min_element(matches.begin(), matches.end())].context;
    }
    if (error.kind == RE2::Set::kNoError) return std::nullopt;
    // The set's automaton ran out of memory for this text: ask each rule in turn.
  }
  for (const CompiledRule& rule : compiled.rules) {
    if (RE2::PartialMatch(text, *rule.regex)) return rule.context;
  }
  return std::nullopt;
}

}  // namespace velmoria
