/*
 * Builds small police scenes object by object, so tests can step them without loading a scene
 * file. The base rig resets the static wanted state, then creates the chaser template, the
 * standard police and the spawn points before wiring them into the spawner. The wash rig adds a
 * car wash and a painted bus to that same engine. Neither constructor runs a frame, so a test can
 * still adjust fields before its first step.
 */
#include "police_fixture.h"

#include "platform/physics/BoxCollider.h"

namespace bl::test {

PoliceRig::PoliceRig(SpawnerOptions o)
    : eng(EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .seed = o.seed, .quietErrors = true}) {
    // These are statics, so values left by an earlier test in the same process would carry over.
    GameManager::WantedLevel = 0;
    GameManager::wantedIncreaseAmount = 0.04f;
    GameManager::LevelFailed = false;
    GameObject* holder = eng.CreateObject("Templates");
    holder->SetActive(false);
    chaserTemplate = eng.CreateObject("PoliceNavigator", holder);
    chaserTemplate->setTag("cop");
    eng.CreateObject("Body", chaserTemplate);

    standardCops = eng.CreateObject("StandardCops");
    eng.CreateObject("PoliceCar", standardCops);
    GameObject* spawnRoot = eng.CreateObject("ChaserSpawnPoints");
    for (int i = 0; i < o.spawnPoints; ++i) {
        GameObject* s = eng.CreateObject("ChaserSpawn" + std::to_string(i + 1), spawnRoot);
        // The default three points stand at x = -40, -20 and 0, with yaws of 180, 150 and 120
        // degrees.
        s->localPosition = {-40.0f + 20.0f * static_cast<float>(i), 2, 45};
        s->localRotation = Euler(0, 180.0f - 30.0f * static_cast<float>(i), 0);
        spawns.push_back(s);
    }
    if (o.gameManager) {
        gm = Add<GameManager>(eng, eng.CreateObject("LevelFlow"));
        gm->isTest = o.isTest;
        gm->Testwantedlevel = o.testWanted;
    }
    spawner = Add<CPICops>(eng, eng.CreateObject("PoliceSpawner"));
    spawner->StandardCops = standardCops;
    for (GameObject* s : spawns) spawner->Chasers.push_back(s);
    spawner->PoliceNavigator = chaserTemplate;
}

void PoliceRig::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) eng.Frame(dt);
}

size_t PoliceRig::errorsContaining(const std::string& s) const {
    size_t n = 0;
    // The comparison adds 0 or 1, so an error repeating the text still counts once.
    for (const auto& e : const_cast<Engine&>(eng).log().errors()) n += e.find(s) != std::string::npos;
    return n;
}

WashRig::WashRig(int paints) : PoliceRig() {
    wash = eng.CreateObject("CarWash");
    wash->localPosition = {100, 2, 100};
    Add<BoxCollider>(eng, wash)->isTrigger = true;
    splash = eng.CreateObject("SplashWaterFx", wash);
    splash->SetActive(false);
    message = eng.CreateObject("LoseCopsMessage", wash);
    message->SetActive(false);
    copWash = Add<CopWash>(eng, wash);
    copWash->SplashWaterFx = splash;
    copWash->LoseCopsMessage = message;

    bus = eng.CreateObject("PlayerBus");
    bus->setTag("bus");
    Add<BoxCollider>(eng, bus);
    GameObject* body = eng.CreateObject("Body", bus);
    bodyRenderer = Add<MeshRenderer>(eng, body);
    for (int i = 0; i < paints; ++i)
        mats.push_back(std::make_shared<Material>("standard", Color(0.2f * static_cast<float>(i + 1), 0.5f, 0.1f, 1)));
    // With zero paints there is no first element to read.
    if (!mats.empty()) bodyRenderer->setMaterial(mats[0]);
    paint = Add<ColorChange>(eng, bus);
    paint->Bus = body;
    paint->MatCols = mats;
}

// Calls the handler directly, without a physics step; the object must carry a collider, because
// the result is dereferenced.
void WashRig::enter(GameObject* o) { copWash->OnTriggerEnter(*o->GetComponent<Collider>()); }

// Adding 0.5 before truncation rounds to the nearest frame, so a quotient of 29.9999 gives 30
// frames, not 29.
void WashRig::advance(float seconds) { frames(static_cast<int>(seconds / 0.01f + 0.5f), 0.01f); }

}  // namespace bl::test
