#pragma once
// Space or Enter taps the start control: the level's full-screen "StartGameButton". The key
// goes through the same guards as a tap: the button must be there, active and interactable, and
// some point of it must be reachable by a tap (a modal panel over it, such as the mission panel,
// swallows taps and so the key too); the operation it is bound to keeps its own guards.
namespace bl {

class Engine;

// Presses the start control as a tap on it would; false when nothing was pressed.
bool TapStartControl(Engine& engine, float screenWidth, float screenHeight);

}  // namespace bl
