#pragma once

// Registers every working screen class by its name (start-up, before any window exists).
// Each screen module adds its classes here.
void RegisterChildScreenClasses();
