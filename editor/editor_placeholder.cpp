// Placeholder so the library has a source until the clip editor arrives.
