/*
 * Coroutines that append label-prefixed lines to the shared trace before and after each wait, so
 * the order of resumption can be read back. The recursive one records stack positions instead, and
 * the closing description registers members by name.
 */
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

namespace {
// Where the stack is in the caller (a coroutine's own locals live in its frame on the heap).
[[gnu::noinline]] std::uintptr_t StackHere() { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }
}  // namespace

// Marks gains one entry per level going down, then one per level coming back, deepest first: depth
// 2 gives six, with the frame wait between the third and fourth. Marks is not cleared here, so a
// second run appends.
Routine Tracer::Nest(int depth) {
    Marks.push_back(StackHere());
    if (depth > 0) co_await Nest(depth - 1);
    else co_await NextFrame{};
    Marks.push_back(StackHere());
}

Routine Tracer::Deep() {
    co_await Nest(NestDepth);
    Trace().push_back(Label + ".deep");
}

// Inner and Nest have no entry, as Outer and Deep await them by direct call.
void Tracer::Describe(TypeBuilder<Tracer>& t) {
    t.field("Label", &Tracer::Label)
        .field("Other", &Tracer::Other)
        .hidden("Frames", &Tracer::Frames)
        .classField("ClassCounter", &Tracer::ClassCounter)
        .op("Ping", &Tracer::Ping)
        .op("Say", &Tracer::Say)
        .routine("Steps", &Tracer::Steps)
        .routine("WaitThenSay", &Tracer::WaitThenSay)
        .routine("Deep", &Tracer::Deep)
        .routine("Outer", &Tracer::Outer);
}
BL_REGISTER(Tracer)

}  // namespace bl::test
