import Quorval

AppDialogButton {}
