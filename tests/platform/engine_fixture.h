#pragma once
// Small components that write what happens to them into a shared trace, for the engine tests.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace bl::test {

inline std::vector<std::string>& Trace() {
    static std::vector<std::string> t;
    return t;
}

class Tracer : public Component {
public:
    std::string Label = "t";
    Ref<GameObject> Other;
    int Frames = 0;  // private: counts frame hooks
    static int ClassCounter;

    void OnCreate() override { Trace().push_back(Label + ".create"); }
    void OnEnable() override { Trace().push_back(Label + ".enable"); }
    void OnDisable() override { Trace().push_back(Label + ".disable"); }
    void OnStart() override { Trace().push_back(Label + ".start"); }
    void OnFrame() override {
        ++Frames;
        Trace().push_back(Label + ".frame");
    }
    void OnLateFrame() override { Trace().push_back(Label + ".late"); }
    void OnDestroy() override { Trace().push_back(Label + ".destroy"); }
    void Ping() { Trace().push_back(Label + ".ping"); }
    void Say(std::string s) { Trace().push_back(Label + ".say:" + s); }
    Routine Steps();
    Routine WaitThenSay(float seconds);
    Routine Inner();
    Routine Outer();
    // Awaits itself `depth` times, waits a frame at the bottom, and notes in Marks how deep the
    // stack is where each level starts and ends.
    Routine Nest(int depth);
    Routine Deep();
    int NestDepth = 0;
    std::vector<std::uintptr_t> Marks;
    BL_COMPONENT(Tracer)
};

inline EngineConfig TestConfig() {
    EngineConfig c;
    c.quietErrors = true;
    return c;
}

}  // namespace bl::test
