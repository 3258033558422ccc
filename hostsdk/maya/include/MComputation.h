// MComputation: a long computation that the user may ask to stop. The
// stand-in's user asks when Host::requestInterrupt says so.
#pragma once

class MComputation
{
public:
    void beginComputation();
    bool isInterruptRequested();
    void endComputation();

private:
    bool m_running = false;
};
