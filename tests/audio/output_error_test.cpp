/*
 * Checks the texts made from negative error codes: a common prefix, the call that failed, then the
 * cause.
 */
#include "audio/output/output_error.hpp"

#include <alsa/asoundlib.h>

#include <cerrno>

#include <gtest/gtest.h>

namespace velmoria {
namespace {

TEST(OutputErrorText, NamesTheCallAndTheCause) {
  const std::string prefix(BACKEND_ERROR_PREFIX);
  EXPECT_EQ(backend_error_text("poll", -EIO), prefix + "poll: Input/output error");
  EXPECT_EQ(backend_error_text("eventfd", -EMFILE), prefix + "eventfd: Too many open files");
  // This code is ALSA's own and not an errno value, so snd_strerror supplies the expected text.
  EXPECT_EQ(backend_error_text("snd_pcm_open", -SND_ERROR_INCOMPATIBLE_VERSION),
            prefix + "snd_pcm_open: " + snd_strerror(-SND_ERROR_INCOMPATIBLE_VERSION));
  // A busy device gets a fixed text without prefix or call name.
  EXPECT_EQ(open_error_text(-EBUSY), DEVICE_NOT_AVAILABLE_TEXT);
  EXPECT_EQ(open_error_text(-EINVAL), prefix + "snd_pcm_open: Invalid argument");
}

}  // namespace
}  // namespace velmoria
