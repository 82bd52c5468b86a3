// Keeps the library non-empty until the window classes are added.
