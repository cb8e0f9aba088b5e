// The shared form of the layer holds the objects of the static one; this file only gives the
// library target a source of its own.
