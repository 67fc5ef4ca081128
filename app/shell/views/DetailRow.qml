import Quorval

InfoRow {}
