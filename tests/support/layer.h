#pragma once

// What the tests of one layer add to the common test main and fixture. Each test-support library
// holds the definitions of its own layer, so that a test links nothing above the layer it tests.

// Once the application object exists, before any test runs.
void prepareLayer();
// The layer's test seams as a test starts with them (see resetTestSeams).
void resetLayerSeams();
// Before and after every AppTest: the layer's state back to its value at program start.
void resetLayer();
