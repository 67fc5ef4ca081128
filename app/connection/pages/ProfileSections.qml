ProfileBody {}
