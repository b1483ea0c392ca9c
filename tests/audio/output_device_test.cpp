/*
 * Checks what the default host, its default device, the device's config and the probe over all of
 * them report. The tests that ask ALSA first put an AlsaTestDevice in place and keep it alive
 * while they ask. A device that isn't there is an empty optional, while a config that can't be
 * read is an error inside a Result.
 */
#include "audio/output/output_device.hpp"

#include <gtest/gtest.h>

#include <string>

#include "audio/output/audio_probe.hpp"
#include "audio/output/output_error.hpp"
#include "support/alsa_test_device.hpp"

namespace velmoria {
namespace {

using testing::AlsaDeviceOptions;
using testing::AlsaFault;
using testing::AlsaTestDevice;

TEST(OutputDeviceTest, DefaultHostOffersTheDefaultPcm) {
  AlsaTestDevice alsa;
  const AudioHost host = default_host();
  EXPECT_EQ(host.id, "Alsa");
  const auto device = default_output_device(host);
  ASSERT_TRUE(device.has_value());
  EXPECT_EQ(name_debug_form(device_name(*device)), "Ok(\"default\")");
}

TEST(OutputDeviceTest, NoDeviceWhenAlsaDefinesNoDefault) {
  AlsaTestDevice alsa(AlsaDeviceOptions{.fault = AlsaFault::NoDefault});
  EXPECT_FALSE(default_output_device(default_host()).has_value());
  EXPECT_FALSE(probe_audio_output().device.has_value());
}

TEST(OutputDeviceTest, NameDebugFormEscapesQuotesAndBackslashes) {
  // The name a"b\c comes out as Ok("a\"b\\c"), while the error text below stands without quotes.
  EXPECT_EQ(name_debug_form(std::string("a\"b\\c")), "Ok(\"a\\\"b\\\\c\")");
  EXPECT_EQ(name_debug_form(failure("gone")), "Err(gone)");
}

TEST(OutputDeviceTest, DefaultConfigComesFromWhatTheDeviceOffers) {
  const struct {
    AlsaDeviceOptions options;
    Result<std::string> config;
  } cases[] = {
      {{}, "48000 Hz, 2 channels, F32"},
      {{.channels = 1}, "48000 Hz, 1 channels, F32"},
      {{.channels = 6}, "48000 Hz, 6 channels, F32"},
      {{.fault = AlsaFault::NoFloat}, "48000 Hz, 2 channels, I16"},
      {{.fault = AlsaFault::MissingSlave}, failure(std::string(DEVICE_NOT_AVAILABLE_TEXT))},
  };
  for (const auto& c : cases) {
    AlsaTestDevice alsa(c.options);
    const auto device = default_output_device(default_host());
    ASSERT_TRUE(device.has_value());
    const Result<OutputConfig> config = default_output_config(*device);
    // Turns a config into its text and passes an error on unchanged, so that one comparison covers
    // both outcomes.
    const Result<std::string> text =
        config ? Result<std::string>(output_config_text(*config)) : failure(config.error());
    EXPECT_EQ(text, c.config);
  }
}

TEST(OutputDeviceTest, ProbeReportsHostDeviceAndConfig) {
  AlsaTestDevice alsa;
  const AudioProbe probe = probe_audio_output();
  EXPECT_EQ(probe.layer_name, "output");
  EXPECT_EQ(probe.host_name, "Alsa");
  ASSERT_TRUE(probe.device.has_value());
  EXPECT_EQ(name_debug_form(probe.device->name), "Ok(\"default\")");
  ASSERT_TRUE(probe.device->config.has_value());
  EXPECT_EQ(output_config_text(*probe.device->config), "48000 Hz, 2 channels, F32");
}

}  // namespace
}  // namespace velmoria
