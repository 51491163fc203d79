// Placeholder so the library has a source until the settings log arrives.
