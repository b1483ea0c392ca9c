#include <cstdlib>

#include "app/run.hpp"

int main() {
  // Addressed to the web engine: media may play without a user gesture. Never read here.
  setenv("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", "--autoplay-policy=no-user-gesture-required", 1);
  velmoria::run();
}
