#pragma once
// What every bus's passenger logic (CollectRiders) is given, the player's and each rival's: its
// seat figures by slot ("Seat0".."SeatN-1") with no ring's colour in any slot, the emptied-seat
// colour, the passenger materials, the runner, the body parts it lengthens, the health display
// and the wreck and pop-out figures. Each bus adds its own fields to these.
#include "common/JsonValues.h"

namespace contentgen {

Json BusRidersFields(int seats);

}  // namespace contentgen
