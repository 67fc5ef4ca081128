import Quorval

ExpandableTile {}
