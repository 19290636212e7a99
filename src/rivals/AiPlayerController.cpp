#include "rivals/AiPlayerController.h"

namespace bl {

void AiPlayerController::Describe(TypeBuilder<AiPlayerController>&) {}

BL_REGISTER(AiPlayerController)

}  // namespace bl
