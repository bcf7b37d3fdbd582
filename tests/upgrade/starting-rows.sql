-- Rows of a branch that an older version worked on, with the numbers two
-- stations could both take: the upgrade must keep every row.
SET NAMES utf8mb4;
INSERT INTO empresa VALUES (1, 'MATRIZ'), (2, 'FILIAL'), (234, 'POSTO 234'), (1234, 'POSTO 1234');
INSERT INTO login VALUES (1, 1, 'ADMIN', 'admin', 'admin@x', 'E10ADC3949BA59ABBE56E057F20F883E');
INSERT INTO parceiro VALUES (1, 'LABORATORIO A', '3333-0000', 'MANHA', 'EXAMES'), (71, 'CLINICA', '3333-7171', NULL, NULL);
INSERT INTO pmedico VALUES (1, 1, 'DR A', 'CLINICO');
INSERT INTO pendereco VALUES (1, 1, 1, 'RUA A', '10', 'CENTRO', 'CIDADE', 'SP', '01000000', NULL);
INSERT INTO servico VALUES (1, 1, 'CONSULTA', 'CONSULTA CLINICA', 1, 0);
INSERT INTO pservico VALUES (1, 1, 1, 0, 50, 10, 1);
INSERT INTO especialidade VALUES (1, 1, 'CLINICA', NULL, NULL);
INSERT INTO exame VALUES (1, 1, 'HEMOGRAMA', NULL);
INSERT INTO planopag VALUES (1, 1, 'DINHEIRO', 0, 0);
INSERT INTO pplanopag VALUES (1, 2, 1, 30);
INSERT INTO medicamento VALUES (1, 1, 'DIPIRONA', 'CX', 'L1', '2030-01-01', 1, 2, 100);
INSERT INTO atualiza VALUES (1, '1.0.3.1', 'setup.exe', 'http://x/setup.exe', NULL);

-- One card number on two clients (the later one of company 2), two clients
-- without a card number (''), one ordinary client.
INSERT INTO cliente (id, empresa, nome, dtnasc, sexo, senha, carteira, dthcadastro) VALUES
  (1, 1, 'ANA', '1980-01-01', 'F', 'X', '100001001', '2020-01-01 08:00:00'),
  (1, 2, 'BRUNO', '1981-01-01', 'M', 'X', '100001001', '2021-01-01 08:00:00'),
  (2, 1, 'CARLA', '1982-01-01', 'F', 'X', '', '2020-02-01 08:00:00'),
  (3, 1, 'DIEGO', '1983-01-01', 'M', 'X', '', '2020-03-01 08:00:00'),
  (4, 1, 'EVA', '1984-01-01', 'F', 'X', '400001001', '2020-04-01 08:00:00');
INSERT INTO cendereco VALUES (1, 1, 1, 0, NULL, 'RUA B', '1', NULL, NULL, 'CIDADE', 'SP', NULL);
INSERT INTO orcamento VALUES (1, 1, '100001001', NULL, 1, '2020-05-01 08:00:00');
INSERT INTO iorcamento VALUES (1, 1, 1, 1);

-- Slot 9 taken by two stations.
INSERT INTO agenda VALUES (8, 1, 0, 0, '2020-06-01 08:00:00', 1, 1), (9, 1, 0, 0, '2020-06-01 09:00:00', 1, 1),
  (9, 1, 0, 0, '2020-06-01 10:00:00', 1, 1);

-- Voucher 11 of company 234 and voucher 1 of company 1234 share barcode 11234;
-- the later one's receivable, cash entry, clinic case and order carry it too.
INSERT INTO atendimento (id, empresa, empatendimento, cliente, empcliente, parceiro, valor, comissao, total, status,
                         codbarras, dthcadastro, usucad) VALUES
  (11, 234, 234, 4, 1, 1, 50, 10, 60, 0, '11234', '2020-07-01 08:00:00', 1),
  (1, 1234, 1234, 4, 1, 1, 50, 10, 60, 0, '11234', '2021-07-01 08:00:00', 1),
  (5, 1, 1, 4, 1, 1, 50, 10, 60, 0, '5001', '2020-07-02 08:00:00', 1);
INSERT INTO iatendimento VALUES (1, 11, 234, 234, 9, 1, 0, 0, 1, 50, 10, 60), (1, 1, 1234, 1234, 8, 1, 0, 0, 1, 50, 10, 60),
  (1, 5, 1, 1, 9, 1, 0, 0, 1, 50, 10, 60);
INSERT INTO receber VALUES
  (1, 234, '11234', 4, 1, 0, 2, 1, '2020-07-01 08:00:00', '2020-07-31 23:59:59', 60, 0, 'FICHA 11234'),
  (1, 1234, '11234', 4, 1, 0, 2, 1, '2021-07-01 08:00:00', '2021-07-31 23:59:59', 60, 0, 'FICHA 11234'),
  (3, 1, '5001', 4, 1, 0, 2, 1, '2020-07-02 08:00:00', '2020-08-01 23:59:59', 30, 0, 'FICHA 5001'),
  (3, 1, '5001', 4, 1, 0, 2, 1, '2020-07-02 08:00:01', '2020-08-01 23:59:59', 30, 0, 'FICHA 5001');
INSERT INTO caixas VALUES (1, 1, 1, '2020-07-01 07:00:00', NULL, 0, NULL), (1, 1234, 1, '2021-07-01 07:00:00', NULL, 0, NULL);
INSERT INTO fluxocaixa VALUES
  (1, 1, 1, 1, '2020-07-01 07:00:00', 'CX-1', 'SALDO INICIAL', 'C', 100, 1),
  (2, 1, 1, 1, '2020-07-02 08:00:00', '5001', 'FICHA 5001', 'C', 60, 0),
  (2, 1, 1, 1, '2020-07-02 08:05:00', 'CX-1', 'SANGRIA', 'D', 20, 0),
  (1, 1234, 1, 1, '2021-07-01 08:00:00', '11234', 'FICHA 11234', 'C', 60, 0);
INSERT INTO climed VALUES (1, 1234, 71, 4, 1, 0, '2021-06-01', '2021-06-05', 60, '11234', NULL, 1, 0);
INSERT INTO iclimed VALUES (1, 1, 1234, 0, 'CONSULTA', 1, 0, 1, 60);
INSERT INTO clicir VALUES (1, 1, 71, 4, 1, 0, '2021-06-01', NULL, 0, NULL, NULL, 1, 0, 1);
INSERT INTO iclicir VALUES (1, 1, 1, 3, 'CIRURGIAO', 1, 0, 100);
INSERT INTO pedido VALUES (1, 1, 1234, 4, 1, 8, 1, 1, 1, '2021-07-01 09:00:00', '', '2021-06-30 08:00:00', 1,
  'TK-11234', 1, 1234, 60, '11234');

-- Sheet 5 and prescription 7 numbered by two companies (the later of company 2);
-- prescription 7 has lines at both.
INSERT INTO finternamento (id, empresa, nome, empcad, usucad, dthcad) VALUES
  (5, 1, 'PACIENTE UM', 1, 1, '2020-08-01 08:00:00'), (5, 2, 'PACIENTE DOIS', 2, 1, '2021-08-01 08:00:00');
INSERT INTO pmedica (id, empresa, nome, empcad, usucad, dthcad) VALUES
  (7, 1, 'PACIENTE UM', 1, 1, '2020-08-01 08:00:00'), (7, 2, 'PACIENTE DOIS', 2, 1, '2021-08-01 08:00:00'),
  (8, 1, 'PACIENTE TRES', 1, 1, '2020-09-01 08:00:00');
INSERT INTO itpmedica (id, empresa, pmedica, prescricao, empcad, usucad) VALUES
  (1, 1, 7, 'DIPIRONA 1G', 1, 1), (1, 2, 7, 'SORO', 2, 1), (2, 2, 7, 'REPOUSO', 2, 1);
INSERT INTO smedicamento VALUES (1, 1, 4, 1, 1, 2, 1, 1, '2020-09-01 08:00:00', 'L1', '2030-01-01', 1, 2);

INSERT INTO logsync (id, origem, `sql`) VALUES (1, -1, 'insert into cliente ...'), (2, -1, 'update cliente ...');
