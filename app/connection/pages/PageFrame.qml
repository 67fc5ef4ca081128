TabPageScaffold {}
