/*
 * Owns a simulator from a successful Start until destruction, which stops it; the program reaches
 * it through the path it offers.
 */
#include "app/ui/demo_amplifier.h"

#include "varnel_simulator.h"

namespace varnel {

DemoAmplifier::DemoAmplifier() = default;

DemoAmplifier::~DemoAmplifier() {
    if (simulator)
        simulator->Stop();
}

bool DemoAmplifier::Start(std::string* error) {
    SimulatorOptions options;
    options.demoKnob = true; // the knob turns now and then, as a listener would
    options.meterRate = 20;
    options.volumeMdb = -30000;
    simulator = std::make_unique<VarnelSimulator>(options);
    if (!simulator->Start(error)) {
        // Dropping the failed simulator makes PortPath return an empty string, as before Start.
        simulator.reset();
        return false;
    }
    return true;
}

std::string DemoAmplifier::PortPath() const {
    return simulator ? simulator->SlavePath() : std::string();
}

} // namespace varnel
