#pragma once
// The edges of the screen the system keeps for itself (a phone's notch, its rounded corners, the
// home indicator), in drawable pixels from each edge. The platform layer sets them when it learns
// them (the web page reads the browser's safe-area insets); the screen layout keeps the interface
// clear of them. Zero everywhere until set: a desktop window has none.
namespace bl {

struct SafeAreaInsets {
    float top = 0, right = 0, bottom = 0, left = 0;
};

// Negative or non-finite values are taken as 0.
void SetSafeAreaInsets(const SafeAreaInsets& insets);
SafeAreaInsets CurrentSafeAreaInsets();

}  // namespace bl
