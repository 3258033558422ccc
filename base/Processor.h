// What the processor the program runs on can do, asked once a process: the
// paths that use an instruction set beyond the x86-64 baseline choose at run
// time, so the same binary runs on any x86-64.
#pragma once

/// Whether the processor runs AVX (the four-at-once paths).
bool ProcessorHasAvx();

/// Whether the processor runs carry-less multiplication with SSE 4.1 (the
/// folded checksums).
bool ProcessorHasCarrylessMultiply();
