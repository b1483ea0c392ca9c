/*
 * Checks that the names given for context types, beat types and transport states match the
 * spelling of their enumerators, using a few members of each type as samples.
 */
#include "core/types.hpp"

#include <gtest/gtest.h>

namespace velmoria {
namespace {

TEST(TypeNames, EveryMemberHasItsName) {
  EXPECT_EQ(context_type_name(ContextType::Coding), "Coding");
  EXPECT_EQ(context_type_name(ContextType::PassiveWatch), "PassiveWatch");
  EXPECT_EQ(context_type_name(ContextType::SleepPrep), "SleepPrep");
  EXPECT_EQ(context_type_name(ContextType::Ambient), "Ambient");
  EXPECT_EQ(beat_type_name(BeatType::Gamma), "Gamma");
  EXPECT_EQ(transport_state_name(TransportState::Paused), "Paused");
}

}  // namespace
}  // namespace velmoria
