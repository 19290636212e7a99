#include "engine_fixture.h"

namespace bl::test {

int Tracer::ClassCounter = 7;

Routine Tracer::Steps() {
    Trace().push_back(Label + ".r0");
    co_await NextFrame{};
    Trace().push_back(Label + ".r1");
    co_await WaitSeconds{0.1f};
    Trace().push_back(Label + ".r2");
}

Routine Tracer::WaitThenSay(float seconds) {
    co_await WaitSeconds{seconds};
    Trace().push_back(Label + ".waited");
}

Routine Tracer::Inner() {
    Trace().push_back(Label + ".inner0");
    co_await NextFrame{};
    Trace().push_back(Label + ".inner1");
}

Routine Tracer::Outer() {
    Trace().push_back(Label + ".outer0");
    co_await Inner();
    Trace().push_back(Label + ".outer1");
}

void Tracer::Describe(TypeBuilder<Tracer>& t) {
    t.field("Label", &Tracer::Label)
        .field("Other", &Tracer::Other)
        .hidden("Frames", &Tracer::Frames)
        .classField("ClassCounter", &Tracer::ClassCounter)
        .op("Ping", &Tracer::Ping)
        .op("Say", &Tracer::Say)
        .routine("Steps", &Tracer::Steps)
        .routine("WaitThenSay", &Tracer::WaitThenSay)
        .routine("Outer", &Tracer::Outer);
}
BL_REGISTER(Tracer)

}  // namespace bl::test
