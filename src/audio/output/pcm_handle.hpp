/*
 * Ties ALSA objects to unique_ptr owners, so an early return closes the PCM or frees the parameter
 * block. The deleters need no null check, as unique_ptr skips them when empty.
 */
#pragma once

#include <alsa/asoundlib.h>

#include <memory>

namespace velmoria {

struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using PcmHandle = std::unique_ptr<snd_pcm_t, PcmCloser>;

struct HwParamsFree {
  void operator()(snd_pcm_hw_params_t* params) const { snd_pcm_hw_params_free(params); }
};
using HwParams = std::unique_ptr<snd_pcm_hw_params_t, HwParamsFree>;

struct SwParamsFree {
  void operator()(snd_pcm_sw_params_t* params) const { snd_pcm_sw_params_free(params); }
};
using SwParams = std::unique_ptr<snd_pcm_sw_params_t, SwParamsFree>;

}  // namespace velmoria
