/*
 * Keeps one process-wide set of insets; each value is cleaned on the way in, so readers need no
 * checks.
 */
#include "render/gl/SafeArea.h"

#include <cmath>

namespace bl {

namespace {
SafeAreaInsets g_insets;

float Clean(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }
}  // namespace

void SetSafeAreaInsets(const SafeAreaInsets& in) {
    g_insets = {Clean(in.top), Clean(in.right), Clean(in.bottom), Clean(in.left)};
}

SafeAreaInsets CurrentSafeAreaInsets() { return g_insets; }

}  // namespace bl
