#pragma once
// The JSON dump of everything observable: objects with their transforms and fields, the
// class-wide fields, the preference store and the event log. Deterministic for a given run.
#include "platform/FieldCodec.h"

namespace bl {

class Engine;
class GameObject;

struct DumpOptions {
    bool objects = true;
    bool events = true;
};

Json DumpState(Engine& e, const DumpOptions& opt = {});
// How dumps and messages name an object: "Name#serial".
std::string ObjectLabel(const GameObject* o);
Json DumpClassFields();

}  // namespace bl
