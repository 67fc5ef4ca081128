import Quorval

LandingBackdropPainter {}
