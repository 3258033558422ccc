// A hook that a lower room declares and a higher room installs: the
// answers of an interface the lower room may not include. The interface
// derives from GInstalledHook<Interface>; Get() is null until the higher
// room installs its answers (usually when its library loads).
#pragma once

template <class Interface> class GInstalledHook
{
public:
    static Interface* Get() { return s_installed; }
    static void Install(Interface* answers) { s_installed = answers; }

private:
    static inline Interface* s_installed = nullptr;
};
