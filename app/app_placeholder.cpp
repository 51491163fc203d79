// Placeholder so the library has a source until the main window arrives.
