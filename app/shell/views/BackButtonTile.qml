import Quorval

AppBackButton {}
