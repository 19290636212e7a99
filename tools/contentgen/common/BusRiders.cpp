/*
 * Builds the fields that tie the passenger logic to a bus through object ids, with one seat
 * reference and one colour per slot, as an object the caller can extend.
 */
#include "common/BusRiders.h"

#include <string>

namespace contentgen {

// The bus needs objects with the ids used here: a count of 3 refers to Seat0, Seat1 and Seat2, and
// a count of zero leaves both arrays empty.
Json BusRidersFields(int seats) {
    // An emptied seat: visible, and no ring's colour.
    const bl::Color offColour{0.55f, 0.56f, 0.6f, 1};
    // The slot is the index into both arrays, so they grow together.
    Json seatRefs = Json::array(), colours = Json::array();
    for (int i = 0; i < seats; ++i) {
        seatRefs.push_back(Ref("Seat" + std::to_string(i)));
        colours.push_back(Json::array({0, 0, 0, 0}));  // every slot starts with no ring's colour
    }
    return Json{{"InsidePeople", seatRefs},
                {"TheBus", Ref("body")},
                {"PickedUpColor", colours},
                {"OffColor", Col(offColour)},
                {"BlueManMat", "PassengerBlue"},
                {"OrangeManMat", "PassengerOrange"},
                {"PupleManMat", "PassengerPurple"},
                {"RunMan", TemplateRef("templates/people/Runner.json")},
                {"CapacityText", Ref("capacityLabel")},
                {"TheScaler", Ref("stretch")},
                {"ExhastObj", Ref("exhaust")},
                {"HealthImage", Ref("healthBar")},
                {"HealthCanvas", Ref("healthCanvas")},
                {"ExplodeBusFX", Ref("explosionFX")},
                {"DeadMan", TemplateRef("templates/bus/DeadMan.json")},
                {"WhiteMan", TemplateRef("templates/people/PopOutFigure.json")},
                {"BusExitPoint", Ref("exitPoint")}};
}

}  // namespace contentgen
