// Filled in by the platform / tunnel work.
