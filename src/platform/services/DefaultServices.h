#pragma once
// The services every engine starts with: the headless haptics recorder, the local publisher
// SDK, the user-interface and joystick systems, and the resource kinds scene files can name
// (material, mesh, sprite, clip, text, animator). The engine's constructor calls this; a host
// with a window replaces or extends what it needs afterwards.
namespace bl {

class Engine;

void InstallDefaultServices(Engine& engine);

// Registers the loaders of the resource kinds with Resources (program-wide, idempotent).
void RegisterPlatformResourceKinds();

}  // namespace bl
