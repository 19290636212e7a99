/*
 * Looks up the SDK every frame, so a replacement is noticed; types other than LocalSdk are
 * skipped.
 */
#include "platform/services/SdkPump.h"

#include "platform/Engine.h"
#include "platform/services/LocalSdk.h"

namespace bl {

void SdkPump::PreFrame(Engine& engine, float) {
    if (auto* sdk = dynamic_cast<LocalSdk*>(&engine.sdk())) sdk->pump();
}

}  // namespace bl
