/*
 * Holds the layer matrix, the layer names and the mover and ray masks, and fills them from a JSON
 * document. Load reads and parses the text, then LoadJson checks it and builds a complete new set
 * of settings, which replaces the current one only at the very end. Names are read before the
 * other sections, because those may refer to layers by name.
 */
#include "platform/physics/PhysicsLayers.h"

#include <stdexcept>

#include "platform/FileRead.h"

namespace bl {

PhysicsLayers::PhysicsLayers() {
    // All bits set: each layer starts out touching all 32, itself included.
    mask_.fill(0xffffffffu);
    names_[0] = "Default";
}

// Writes both rows so the matrix stays symmetric and Collide gives the same answer in either
// order. Layer numbers wrap to 0 to 31, so 33 means layer 1.
void PhysicsLayers::SetCollide(int a, int b, bool on) {
    a &= 31;
    b &= 31;
    if (on) {
        mask_[a] |= 1u << b;
        mask_[b] |= 1u << a;
    } else {
        mask_[a] &= ~(1u << b);
        mask_[b] &= ~(1u << a);
    }
}

int PhysicsLayers::NameToLayer(const std::string& name) const {
    // Unnamed layers are skipped, so an empty name finds nothing. The match is case-sensitive, and
    // if two layers share a name the lowest number wins.
    for (int i = 0; i < kCount; ++i)
        if (!names_[i].empty() && names_[i] == name) return i;
    return -1;
}

// Takes an integer or a name already in names_. A fractional number such as 2.5 is neither and
// ends at the last throw; `where` tells the reader which entry was wrong.
int PhysicsLayers::parseLayer(const Json& j, const std::string& file, const std::string& where) const {
    if (j.is_number_integer()) {
        int v = j.get<int>();
        if (v < 0 || v >= kCount) throw std::runtime_error(file + ": " + where + ": layer " + std::to_string(v) + " is not 0 to 31");
        return v;
    }
    if (j.is_string()) {
        int v = NameToLayer(j.get<std::string>());
        if (v < 0) throw std::runtime_error(file + ": " + where + ": no layer named \"" + j.get<std::string>() + "\"");
        return v;
    }
    throw std::runtime_error(file + ": " + where + ": expected a layer number or name");
}

void PhysicsLayers::LoadJson(const Json& doc, const std::string& file) {
    if (!doc.is_object()) throw std::runtime_error(file + ": expected a JSON object");
    // Starts from the defaults, not from the current settings: nothing carries over from an
    // earlier load, and a throw further down leaves this object untouched.
    PhysicsLayers next;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& k = it.key();
        // An unknown key is an error, so a misspelt section is reported instead of being silently
        // ignored. "$comment" is accepted but not read.
        if (k != "layers" && k != "ignore" && k != "touchOnly" && k != "moverPassThrough" && k != "raycastIgnore" &&
            k != "$comment")
            throw std::runtime_error(file + ": unknown key \"" + k + "\"");
    }
    if (doc.contains("layers")) {
        const Json& l = doc["layers"];
        if (!l.is_object()) throw std::runtime_error(file + ": \"layers\": expected an object of number: name");
        for (auto it = l.begin(); it != l.end(); ++it) {
            int n = -1;
            try {
                size_t used = 0;
                n = std::stoi(it.key(), &used);
                // stoi stops at the first character that is not a digit: "3x" yields 3 with one
                // character used out of two, and is rejected here.
                if (used != it.key().size()) n = -1;
            } catch (const std::exception&) {
                n = -1;
            }
            if (n < 0 || n >= kCount) throw std::runtime_error(file + ": \"layers\": \"" + it.key() + "\" is not a layer number 0 to 31");
            if (!it.value().is_string()) throw std::runtime_error(file + ": \"layers\": layer " + it.key() + ": expected a name");
            next.names_[n] = it.value().get<std::string>();
        }
    }
    if (doc.contains("ignore")) {
        const Json& ig = doc["ignore"];
        if (!ig.is_array()) throw std::runtime_error(file + ": \"ignore\": expected an array of layer pairs");
        for (size_t i = 0; i < ig.size(); ++i) {
            std::string where = "\"ignore\"[" + std::to_string(i) + "]";
            if (!ig[i].is_array() || ig[i].size() != 2) throw std::runtime_error(file + ": " + where + ": expected a pair of layers");
            // A pair may name the same layer twice: [4, 4] stops layer 4 from touching itself.
            next.SetCollide(next.parseLayer(ig[i][0], file, where), next.parseLayer(ig[i][1], file, where), false);
        }
    }
    // A layer that touches only the layers listed for it: every other pair with it is ignored.
    if (doc.contains("touchOnly")) {
        const Json& only = doc["touchOnly"];
        if (!only.is_object()) throw std::runtime_error(file + ": \"touchOnly\": expected an object of layer: [layers]");
        for (auto it = only.begin(); it != only.end(); ++it) {
            const std::string where = "\"touchOnly\": \"" + it.key() + "\"";
            // The key is a layer number (as in "layers") or a name.
            const bool number = !it.key().empty() && it.key().size() <= 9 &&
                                it.key().find_first_not_of("0123456789") == std::string::npos;
            // Keys of more than nine digits are looked up as names, which keeps stoi within the
            // range of int.
            const int layer = next.parseLayer(number ? Json(std::stoi(it.key())) : Json(it.key()), file, where);
            if (!it.value().is_array()) throw std::runtime_error(file + ": " + where + ": expected an array of layers");
            // One bit per listed layer: for layer 5 with [0, 5], keep is 33 and the other 30
            // layers are switched off. A layer that leaves itself out of its list does not touch
            // itself.
            uint32_t keep = 0;
            for (size_t i = 0; i < it.value().size(); ++i)
                keep |= 1u << next.parseLayer(it.value()[i], file, where + "[" + std::to_string(i) + "]");
            // This only ever clears pairs, so listing a layer does not bring back a pair from
            // "ignore". Two layers that both have an entry must list each other to touch.
            for (int other = 0; other < kCount; ++other)
                if (!((keep >> other) & 1u)) next.SetCollide(layer, other, false);
        }
    }
    // Adds the listed layers to `bits`; a missing key leaves them as they were.
    auto readList = [&](const char* key, uint32_t& bits) {
        if (!doc.contains(key)) return;
        const Json& a = doc[key];
        if (!a.is_array()) throw std::runtime_error(file + ": \"" + key + "\": expected an array of layers");
        for (size_t i = 0; i < a.size(); ++i)
            bits |= 1u << next.parseLayer(a[i], file, std::string("\"") + key + "\"[" + std::to_string(i) + "]");
    };
    uint32_t pass = 0, noRay = 0;
    readList("moverPassThrough", pass);
    readList("raycastIgnore", noRay);
    next.moverPassThrough_ = pass;
    // Stored inverted, as the layers a ray may hit: ignoring only layer 2 gives 0xfffffffb.
    next.defaultRaycast_ = ~noRay;
    *this = next;
}

void PhysicsLayers::Load(const std::string& path) {
    const std::string text = ReadUtf8FileOrThrow(path);
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": not valid JSON: " + e.what());
    }
    // Called outside the try, since its errors already begin with the path and are not about JSON
    // syntax.
    LoadJson(doc, path);
}

}  // namespace bl
