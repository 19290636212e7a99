/*
 * Turns a sprite name into a Sprite holding a built-in shape or the path and size of a PNG; pixels
 * are never decoded here. Load tries the "shape:" prefix first, then looks for a file. An unknown
 * shape or absent file gives null, while a file that is found but malformed throws FieldError with
 * its path.
 */
#include "platform/render/Sprite.h"

#include <fstream>

#include "platform/services/AssetFiles.h"

namespace bl {

bool Sprite::IsShape(const std::string& s) {
    for (const char* k : {"square", "circle", "ring", "triangle", "arrow", "star", "rounded"})
        if (s == k) return true;
    for (const char* k : {"person", "seat", "heart"})  // the interface's icons
        if (s == k) return true;
    return false;
}

bool Sprite::ReadPngSize(const std::string& path, int& w, int& h) {
    std::ifstream in(path, std::ios::binary);
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then 4 each for width and height.
    unsigned char b[24];
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
    const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i)
        if (b[i] != sig[i]) return false;
    // The PNG format requires IHDR to be the first chunk, which is what makes the fixed offsets
    // below valid.
    if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return false;
    // PNG integers are big-endian: bytes 0, 0, 1, 44 give 256 + 44 = 300.
    auto be = [&](int o) { return (b[o] << 24) | (b[o + 1] << 16) | (b[o + 2] << 8) | b[o + 3]; };
    // Both outputs are written before the check, so a false result can still leave them changed.
    w = be(16);
    h = be(20);
    return w > 0 && h > 0;
}

std::shared_ptr<Resource> Sprite::Load(const std::string& name, Resources& all) {
    const std::string prefix = "shape:";
    if (name.compare(0, prefix.size(), prefix) == 0) {
        if (!IsShape(name.substr(prefix.size()))) return nullptr;
        auto s = std::make_shared<Sprite>();
        s->shape = name.substr(prefix.size());
        return s;
    }
    std::string path = AssetFiles::Find(all.assetsDir, "sprites", name, {".png", ".json"});
    if (path.empty()) return nullptr;
    auto s = std::make_shared<Sprite>();
    if (!AssetFiles::EndsWith(path, ".json")) {
        if (!ReadPngSize(path, s->width, s->height)) throw FieldError(path + ": not a PNG image");
        s->imagePath = path;
        return s;
    }
    Json j = AssetFiles::ReadJson(path);
    // Always throws, so the code after a failed check can rely on that check having passed.
    auto fail = [&](const std::string& m) { throw FieldError(path + ": " + m); };
    if (!j.is_object()) fail("a sprite file is a JSON object");
    // Rejecting unknown keys makes a misspelt setting an error rather than a silently used
    // default.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "image" && it.key() != "shape" && it.key() != "width" && it.key() != "height" &&
            it.key() != "pixelsPerUnit" && it.key() != "$comment")
            fail("unknown key \"" + it.key() + "\"");
    // An image takes precedence: when both keys are present, "shape" is neither checked nor
    // stored.
    if (j.contains("image")) {
        if (!j["image"].is_string()) fail("\"image\": expected a PNG file name");
        // The image name is resolved against the folder of the JSON file, not the assets root.
        std::string dir = path.substr(0, path.find_last_of('/'));
        std::string img = j["image"].get<std::string>();
        if (img.find("..") != std::string::npos) fail("\"image\": must stay inside the sprites folder");
        s->imagePath = dir + "/" + img;
        if (!ReadPngSize(s->imagePath, s->width, s->height)) fail("\"image\": " + s->imagePath + " is not a readable PNG");
    } else if (j.contains("shape")) {
        if (!j["shape"].is_string() || !IsShape(j["shape"].get<std::string>()))
            fail("\"shape\": expected square, circle, ring, triangle, arrow, star or rounded");
        s->shape = j["shape"].get<std::string>();
    } else {
        fail("a sprite needs an \"image\" or a \"shape\"");
    }
    // Runs after the image header is read, so an explicit size overrides the PNG's own. With only
    // "width": 200 beside a 64 x 64 image, the sprite becomes 200 x 64.
    for (const char* k : {"width", "height"}) {
        if (!j.contains(k)) continue;
        if (!j[k].is_number_integer() || j[k].get<int>() <= 0 || j[k].get<int>() > 8192)
            fail(std::string("\"") + k + "\": expected a whole number from 1 to 8192");
        (std::string(k) == "width" ? s->width : s->height) = j[k].get<int>();
    }
    if (j.contains("pixelsPerUnit")) {
        // Zero is refused because worldWidth and worldHeight divide by this value; 200 pixels at
        // 50 per unit span 4 world units.
        if (!j["pixelsPerUnit"].is_number() || j["pixelsPerUnit"].get<double>() <= 0)
            fail("\"pixelsPerUnit\": expected a number above 0");
        s->pixelsPerUnit = j["pixelsPerUnit"].get<float>();
    }
    return s;
}

}  // namespace bl
