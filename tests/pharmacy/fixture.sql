-- Two companies whose medicines share numbers, three users, three members and
-- a history of hand-outs: 105 old ones of user 5, and one on 2026-03-10 by
-- each of user 5, user 6 (same company) and user 7 (company 2).
insert into login (id, empresa, nome, login, email, senha) values
  (5, 1, 'Paula Reis', 'paula', 'paula@example.com', upper(md5('demo'))),
  (6, 1, 'Rui Matos', 'rui', 'rui@example.com', 'x'),
  (7, 2, 'Vera Lins', 'vera', 'vera@example.com', 'x');
insert into cliente (id, empresa, nome, cpf, dtnasc, sexo, senha, telefone, carteira, dthcadastro) values
  (1, 1, 'JOANA DARC SILVA', '52998224725', '1980-01-01', 'F', 'x', '1', '100200300001', now()),
  (2, 1, 'PEDRO ALVES', '11144477735', '1975-05-05', 'M', 'x', '1', '100200300002', now()),
  (3, 2, 'MARIA SILVA', null, '1990-02-02', 'F', 'x', '1', '100200300003', now());
insert into medicamento (id, empresa, nome, unmed, lote, validade, custo, valor, estoque) values
  (1, 1, 'DIPIRONA SÓDICA 500 MG', 'COMPRIMIDO', 'L2360B', '2030-01-31', 0.12, 0.50, 400),
  (2, 1, 'AMOXICILINA 500 MG', 'CÁPSULA', 'L2306D', '2029-06-30', 0.45, 1.20, 0),
  (3, 1, 'PARACETAMOL 750 MG', 'COMPRIMIDO', 'L2492C', '2028-12-31', 0.18, 0.60, 350),
  (1, 2, 'DIPIRONA SÓDICA 500 MG', 'COMPRIMIDO', 'L2448B', '2029-01-31', 0.12, 0.50, 133);
insert into smedicamento (id, empresa, cliente, empcliente, medicamento, quantidade, empusu, usuario, dthsaida, lote, validade, custo, valor)
  select seq, 1, 2, 1, 3, 1, 1, 5, timestamp('2026-01-01') + interval seq minute, 'L2492C', '2028-12-31', 0.18, 0.60
  from seq_1_to_105;
insert into smedicamento (id, empresa, cliente, empcliente, medicamento, quantidade, empusu, usuario, dthsaida, lote, validade, custo, valor) values
  (201, 1, 1, 1, 1, 3, 1, 5, '2026-03-10 09:00:00', 'L2360B', '2030-01-31', 0.12, 0.50),
  (202, 1, 1, 1, 2, 2, 1, 6, '2026-03-10 10:00:00', 'L2306D', '2029-06-30', 0.45, 1.20),
  (203, 2, 3, 2, 1, 1, 2, 7, '2026-03-10 11:00:00', 'L2448B', '2029-01-31', 0.12, 0.50);
