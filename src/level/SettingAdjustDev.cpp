/*
 * On each start it gives the three stored bus values a default where they read 0, then lets the
 * developer numbers replace them when that is switched on.
 */
#include "level/SettingAdjustDev.h"

#include "level/SavedValues.h"
#include "platform/Engine.h"

namespace bl {

void SettingAdjustDev::Describe(TypeBuilder<SettingAdjustDev>& t) {
    t.field("ManuallyChangeValues", &SettingAdjustDev::ManuallyChangeValues)
        .field("SetCapacity", &SettingAdjustDev::SetCapacity)
        .field("BusSpeed", &SettingAdjustDev::BusSpeed)
        .field("EarningsMultiplier", &SettingAdjustDev::EarningsMultiplier);
}
BL_REGISTER(SettingAdjustDev)

void SettingAdjustDev::OnStart() {
    // The saved values first: the override below is taken as it is.
    SavedValues::Check(engine());
    PrefsStore& prefs = engine().prefs();
    if (prefs.GetFloat("Capacity") == 0) prefs.SetFloat("Capacity", 16);
    if (prefs.GetFloat("BusSpeed") == 0) prefs.SetFloat("BusSpeed", 10);
    // SavedValues::Check mends an Earnings only when it is not finite, so a stored 0 gets past it
    // and becomes 1 here.
    if (prefs.GetFloat("Earnings") == 0) prefs.SetFloat("Earnings", 1);
    // Last, so nothing above alters the override: a SetCapacity of 0 is stored as 0.
    if (ManuallyChangeValues) {
        prefs.SetFloat("Capacity", SetCapacity);
        prefs.SetFloat("BusSpeed", BusSpeed);
        prefs.SetFloat("Earnings", EarningsMultiplier);
    }
}

}  // namespace bl
