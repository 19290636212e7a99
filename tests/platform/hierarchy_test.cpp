#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace bl::test {

// Writes down, as it is destroyed, the names its siblings read: what a hook sees of a list
// that has just lost other members.
class SiblingReader : public Component {
public:
    static std::vector<std::vector<std::string>>& Seen() {
        static std::vector<std::vector<std::string>> s;
        return s;
    }
    void OnDestroy() override {
        std::vector<std::string> names;
        GameObject* p = gameObject()->parent();
        if (p) {
            for (auto& c : p->children()) names.push_back(c->name());
        } else {
            for (GameObject* r : gameObject()->engine()->roots()) names.push_back(r->name());
        }
        Seen().push_back(names);
    }
    BL_COMPONENT(SiblingReader)
};

void SiblingReader::Describe(TypeBuilder<SiblingReader>&) {}
BL_REGISTER(SiblingReader)

namespace {

std::vector<std::string> Names(const std::vector<GameObject*>& objs) {
    std::vector<std::string> out;
    for (GameObject* o : objs) out.push_back(o->name());
    return out;
}

std::vector<std::string> ChildNames(const GameObject* o) {
    std::vector<std::string> out;
    for (size_t i = 0; i < o->childCount(); ++i) out.push_back(o->child(i)->name());
    return out;
}

// Objects taken out of the roots and out of a parent's children (destroyed, or moved to another
// parent) leave the others in creation order, for every reader: the lists, indexed reads, a
// hook reading them while its neighbours go, and the lists after the end of the frame.
TEST(HierarchyRemoval, RootsAndChildrenKeepTheirOrderWhateverLeaves) {
    struct Case {
        const char* what;
        std::vector<int> destroyed;  // by index among 8 roots and 8 children of "Holder"
        std::vector<int> moved;      // children moved under "Other" (kept, appended there)
    } cases[] = {
        {"the first", {0}, {}},
        {"the last", {7}, {}},
        {"scrambled, with moves", {5, 1, 6, 2}, {3, 0}},
        {"all, back to front", {7, 6, 5, 4, 3, 2, 1, 0}, {}},
        {"moves only", {}, {7, 2, 4}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Engine eng{TestConfig()};
        GameObject* holder = eng.CreateObject("Holder");
        GameObject* other = eng.CreateObject("Other");
        std::vector<GameObject*> roots{holder, other}, kids;
        for (int i = 0; i < 8; ++i) {
            GameObject* r = eng.CreateObject("R" + std::to_string(i));
            eng.AddComponent(r, SiblingReader::StaticType());
            roots.push_back(r);
            GameObject* c = eng.CreateObject("C" + std::to_string(i), holder);
            eng.AddComponent(c, SiblingReader::StaticType());
            kids.push_back(c);
        }
        std::vector<GameObject*> keptRoots = roots, keptKids = kids, moved;
        for (int i : k.moved) {
            GameObject* c = kids[static_cast<size_t>(i)];
            c->SetParent(other);
            keptKids.erase(std::find(keptKids.begin(), keptKids.end(), c));
            moved.push_back(c);
            // Read at once, before any end of frame.
            EXPECT_EQ(ChildNames(holder), Names(keptKids));
            EXPECT_EQ(ChildNames(other), Names(moved));
        }
        std::vector<std::vector<std::string>> expectSeen;
        for (int i : k.destroyed) {
            GameObject* r = roots[static_cast<size_t>(i) + 2];
            GameObject* c = kids[static_cast<size_t>(i)];
            eng.Destroy(r);
            if (std::find(keptKids.begin(), keptKids.end(), c) != keptKids.end()) eng.Destroy(c);
        }
        // Destruction runs in request order: each hook sees the list without the ones gone before.
        SiblingReader::Seen().clear();
        for (int i : k.destroyed) {
            GameObject* r = roots[static_cast<size_t>(i) + 2];
            expectSeen.push_back(Names(keptRoots));
            keptRoots.erase(std::find(keptRoots.begin(), keptRoots.end(), r));
            GameObject* c = kids[static_cast<size_t>(i)];
            if (std::find(keptKids.begin(), keptKids.end(), c) != keptKids.end()) {
                expectSeen.push_back(Names(keptKids));
                keptKids.erase(std::find(keptKids.begin(), keptKids.end(), c));
            }
        }
        eng.Frame(0.02f);
        EXPECT_EQ(SiblingReader::Seen(), expectSeen);
        EXPECT_EQ(Names(eng.roots()), Names(keptRoots));
        EXPECT_EQ(ChildNames(holder), Names(keptKids));
        EXPECT_EQ(ChildNames(other), Names(moved));
        // Later arrivals go to the end, and a second round of removals keeps the order too.
        GameObject* late = eng.CreateObject("Late", holder);
        keptKids.push_back(late);
        if (keptKids.size() > 1) {
            eng.Destroy(keptKids.front());
            keptKids.erase(keptKids.begin());
        }
        eng.Frame(0.02f);
        std::vector<std::string> kidNames;
        for (auto& c : holder->children()) kidNames.push_back(c->name());
        EXPECT_EQ(kidNames, Names(keptKids));
        EXPECT_EQ(holder->FindChild("Late"), late);
    }
}

}  // namespace
}  // namespace bl::test
