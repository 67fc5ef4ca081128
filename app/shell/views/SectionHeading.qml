import Quorval

SectionTitle {}
