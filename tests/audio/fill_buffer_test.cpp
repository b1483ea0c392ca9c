/*
 * Compares fill_buffer, ramp_volume and wrap_phase with the same arithmetic written out plainly.
 * EngineCells carries the parameters, phases and volumes from one fill to the next, so the tests
 * fill repeatedly from the same cells and read the cells in between. PlainSynth keeps its own
 * phases and has to be advanced by the same number of frames to stay comparable.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/binaural/engine_cells.hpp"
#include "audio/binaural/phase_wrap.hpp"

namespace velmoria {
namespace {

constexpr float RATE = 48000.0f;

// The synthesis written the plain way, fmodf on every frame, for comparison bit for bit.
struct PlainSynth {
  float left = 0.0f;
  float right = 0.0f;

  // The two tones lie half the beat below and above the carrier: 200 Hz with a beat of 10 gives
  // 195 on the left and 205 on the right. Keep the order of the float operations, as regrouping
  // them can change the last bit. With two or more channels, the size of `out` must be a multiple
  // of `channels`, or the writes run past its end.
  void fill(const BeatProfile& params, float volume, unsigned channels, std::vector<float>& out) {
    const float b = params.beat_frequency * 0.5f;
    const float inc_l = ((params.carrier_frequency - b) * TWO_PI) / RATE;
    const float inc_r = ((params.carrier_frequency + b) * TWO_PI) / RATE;
    for (std::size_t i = 0; i < out.size(); i += channels) {
      // Each sample is taken before its phase advances, so the first frame after a start is
      // sin(0).
      const float l = sinf(left) * volume;
      left = fmodf(left + inc_l, TWO_PI);
      const float r = sinf(right) * volume;
      if (channels == 1) {
        out[i] = (l + r) * 0.5f;
      } else {
        out[i] = l;
        out[i + 1] = r;
        for (unsigned c = 2; c < channels; ++c) out[i + c] = 0.0f;
      }
      right = fmodf(right + inc_r, TWO_PI);
    }
  }
};

// Compares bit patterns because == takes +0 and -0 as equal and a NaN as unequal to itself.
bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return false;
  }
  return true;
}

TEST(FillBufferTest, SamplesMatchThePlainFormBitForBit) {
  for (unsigned channels : {1u, 2u, 6u}) {
    const BeatProfile params{10.0f, 200.0f, 0.2f, BeatType::Alpha};
    EngineCells cells(params);
    PlainSynth plain;
    std::vector<float> buffer(1200 * channels);
    std::vector<float> expected(buffer.size());
    // 400 buffers of 1200 frames are ten seconds of sound. Neither side is reset between buffers,
    // so a phase that drifts by one bit has time to show up in the samples.
    for (int n = 0; n < 400; ++n) {
      fill_buffer(cells, static_cast<std::uint16_t>(channels), RATE, buffer);
      plain.fill(params, 0.2f, channels, expected);
      ASSERT_TRUE(same_bits(buffer, expected)) << channels << " channels, buffer " << n;
    }
  }
}

TEST(FillBufferTest, FadeFollowsTheRampArithmetic) {
  EngineCells cells(BeatProfile{10.0f, 200.0f, 0.2f, BeatType::Alpha});
  cells.target_volume.set(0.0f);
  std::vector<float> buffer(1200 * 2);
  fill_buffer(cells, 2, RATE, buffer);
  // The step spreads the gap over two seconds: -0.2 / 96000 per frame. After 1200 frames the
  // volume has moved by 1200 / 96000 = 1.25% of the gap, which leaves 0.2 * 0.9875 = 0.1975.
  const float step = (0.0f - 0.2f) / (2.0f * RATE);
  EXPECT_EQ(cells.current_volume.get(), 1200.0f * step + 0.2f);
  EXPECT_NEAR(cells.current_volume.get(), 0.2f * 0.9875f, 1e-7f);
  // The buffer is synthesized at the ramped volume.
  float largest = 0.0f;
  for (float s : buffer) largest = std::max(largest, std::fabs(s));
  EXPECT_LE(largest, cells.current_volume.get());

  int buffers = 1;
  // Each buffer takes its step from the gap that is left, so the volume shrinks by the factor
  // 0.9875 per buffer instead of falling in a straight line. 0.2 * 0.9875^604 is about 0.0001003
  // and 0.2 * 0.9875^605 about 0.0000991, which is where the count of 605 comes from.
  while (cells.current_volume.get() > RAMP_THRESHOLD) {
    fill_buffer(cells, 2, RATE, buffer);
    ++buffers;
  }
  EXPECT_EQ(buffers, 605);
  // Within the threshold the ramp stops short of the target.
  fill_buffer(cells, 2, RATE, buffer);
  EXPECT_GT(cells.current_volume.get(), 0.0f);
}

TEST(FillBufferTest, RampStepsForChosenBuffers) {
  const struct {
    float current;
    float target;
    std::uint64_t frames;
    float expected;
  } cases[] = {
      // A buffer of 2R frames lands on the target.
      {0.2f, 0.0f, 96000, 0.0f},
      {0.0f, 0.25f, 96000, 0.25f},
      // R frames close half the gap.
      {0.2f, 0.0f, 48000, 0.1f},
      // One frame moves by one step.
      {0.0f, 0.2f, 1, 0.2f / 96000.0f},
      // Within the threshold, or a NaN: unchanged.
      {0.2f, 0.20005f, 1200, 0.2f},
      {0.2f, NAN, 1200, 0.2f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ramp_volume(c.current, c.target, c.frames, RATE), c.expected)
        << c.current << " -> " << c.target << " over " << c.frames;
  }
  // A NaN equals nothing, itself included, so this case can't go in the table above.
  EXPECT_TRUE(std::isnan(ramp_volume(NAN, 0.2f, 1200, RATE)));
}

TEST(FillBufferTest, PhasesStayWithinOneTurn) {
  const struct {
    float carrier;
    // fmodf keeps the sign of its dividend, so a negative carrier runs through (-TWO_PI, 0]
    // instead of [0, TWO_PI). With the carrier at 5 and the beat at 10 the left tone is 0 Hz, and
    // its phase stays at zero.
    bool negative;
  } cases[] = {{200.0f, false}, {-200.0f, true}, {5.0f, false}};
  for (const auto& c : cases) {
    EngineCells cells(BeatProfile{10.0f, c.carrier, 0.1f, BeatType::Alpha});
    for (std::size_t frames : {1u, 7u, 1200u, 4801u}) {
      std::vector<float> buffer(frames * 2);
      for (int n = 0; n < 200; ++n) {
        fill_buffer(cells, 2, RATE, buffer);
        for (float phase : {cells.phase_left.get(), cells.phase_right.get()}) {
          if (c.negative) {
            ASSERT_TRUE(phase > -TWO_PI && phase <= 0.0f) << phase;
          } else {
            ASSERT_TRUE(phase >= 0.0f && phase < TWO_PI) << phase;
          }
        }
      }
    }
  }
}

TEST(FillBufferTest, NewParametersContinueFromTheReachedPhase) {
  EngineCells cells(BeatProfile{10.0f, 200.0f, 0.2f, BeatType::Alpha});
  std::vector<float> buffer(1000 * 2);
  fill_buffer(cells, 2, RATE, buffer);
  const float left = cells.phase_left.get();
  cells.params.set(BeatProfile{4.0f, 300.0f, 0.2f, BeatType::Theta});
  fill_buffer(cells, 2, RATE, buffer);
  // The new parameters change the increment, not the phase: the first sample still comes from the
  // phase the old tone reached, so the switch makes no jump.
  EXPECT_EQ(buffer[0], sinf(left) * 0.2f);
}

std::uint32_t bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

TEST(PhaseWrapTest, EqualsFmodfAtTheBoundaries) {
  // The bits are compared so that the sign of a zero counts. INFINITY makes fmodf return a NaN,
  // whose bits have to match too.
  const float cases[][2] = {
      {TWO_PI / 2, TWO_PI / 2},    // exactly one turn: +0
      {-TWO_PI / 2, -TWO_PI / 2},  // exactly minus one turn: -0
      {TWO_PI, TWO_PI},            // two turns go to fmodf
      {-TWO_PI, -TWO_PI},
      {6.2831850f, 0.0000003f},
      {-6.2831850f, -0.0000003f},
      {0.0f, -0.0f},
      {-0.0f, -0.0f},
      {3.0f, 100.0f},
      {INFINITY, 1.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bits(wrap_phase(c[0], c[1])), bits(fmodf(c[0] + c[1], TWO_PI)))
        << c[0] << " + " << c[1];
  }
  EXPECT_TRUE(std::isnan(wrap_phase(NAN, 1.0f)));
}

TEST(PhaseWrapTest, TenMinutesOfPhasesEqualFmodf) {
  constexpr std::size_t FRAMES = 48000 * 600;
  // 23999 Hz advances by just under half a turn per frame and -47000 Hz by almost a whole turn
  // backwards, while 0.013 Hz barely moves. Each phase builds on its own last result, over 28.8
  // million frames per frequency.
  for (float frequency : {195.0f, 205.0f, -195.0f, -205.0f, 0.013f, 23999.0f, -47000.0f}) {
    const float increment = (frequency * TWO_PI) / RATE;
    float fast = 0.0f;
    float plain = 0.0f;
    for (std::size_t i = 0; i < FRAMES; ++i) {
      fast = wrap_phase(fast, increment);
      plain = fmodf(plain + increment, TWO_PI);
      if (bits(fast) != bits(plain)) {
        FAIL() << frequency << " Hz, frame " << i << ": " << fast << " vs " << plain;
      }
    }
  }
}

}  // namespace
}  // namespace velmoria
