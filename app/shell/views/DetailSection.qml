import Quorval

InfoSection {}
