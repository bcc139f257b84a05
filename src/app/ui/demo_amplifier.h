// A simulated amplifier inside the program, for `varnel --demo`: a new user
// sees the whole program working before their amplifier arrives.
#pragma once

#include <memory>
#include <string>

namespace varnel {

class VarnelSimulator;

class DemoAmplifier {
public:
    DemoAmplifier();
    ~DemoAmplifier();

    bool Start(std::string* error);
    // The serial device the program opens to reach it.
    std::string PortPath() const;

private:
    std::unique_ptr<VarnelSimulator> simulator;
};

} // namespace varnel
