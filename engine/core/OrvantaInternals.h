#pragma once
#include "Orvanta.h"
#include "core/OrvantaImpl.h"

// The implementation object of a public engine object, for tests that drive the engine behind it.
class OrvantaInternals {
public:
    static Zendrix::Orvanta::OrvantaImpl* Impl(Zendrix::Orvanta& orvanta) { return orvanta.m_impl.get(); }
};
